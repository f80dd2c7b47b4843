# The library `protocol`: the lobby and battle message classes and protocol tables, generated at
# build time by protogen from the schema texts beside this file into
# ${CLIENT_GEN_ROOT}/protocol/net/protocol/ (included as "net/protocol/SprotoType.h",
# "net/protocol/Protocol.h", "net/protocol/UdpSprotoType.h", "net/protocol/UdpProtocol.h", and the
# declarations only, "net/protocol/SprotoTypeFwd.h" and "net/protocol/UdpSprotoTypeFwd.h", for
# headers that merely hold or pass messages). It stands on the sproto codec alone and lies below the
# data library; included from src/CMakeLists.txt.

# client_generate_protocol(<root> <out var>): rules that generate both schemas into
# <root>/net/protocol/ and the list of generated files.
function(client_generate_protocol root out_var)
  set(schemas "${CMAKE_SOURCE_DIR}/src/net/protocol")
  set(out "${root}/net/protocol")
  set(all "")
  foreach(schema_entry "lobby;SprotoType;Protocol" "battle;UdpSprotoType;UdpProtocol")
    list(GET schema_entry 0 schema)
    list(GET schema_entry 1 ns)
    list(GET schema_entry 2 table)
    set(files "${out}/${ns}.h" "${out}/${ns}.cpp" "${out}/${table}.h" "${out}/${table}.cpp" "${out}/${ns}Fwd.h")
    add_custom_command(
      OUTPUT ${files}
      COMMAND protogen "${schemas}/${schema}.sproto" ${ns} ${table} "${out}" "net/protocol/"
      DEPENDS protogen "${schemas}/${schema}.sproto"
      COMMENT "protogen: ${schema}.sproto -> ${ns}, ${table}"
      VERBATIM)
    list(APPEND all ${files})
  endforeach()
  set(${out_var} ${all} PARENT_SCOPE)
endfunction()

client_generate_protocol("${CLIENT_GEN_ROOT}/protocol" _protocol_sources)
add_library(protocol STATIC ${_protocol_sources})
target_compile_options(protocol PRIVATE ${CLIENT_WARNINGS})
target_include_directories(protocol PUBLIC "${CLIENT_GEN_ROOT}/protocol")
target_link_libraries(protocol PUBLIC platform_sproto)

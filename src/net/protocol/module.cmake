# The lobby and battle message classes and protocol tables, generated at build time by protogen
# from the schema texts beside this file into ${CLIENT_GEN_ROOT}/net/protocol/ (included as
# "net/protocol/SprotoType.h", "net/protocol/Protocol.h", "net/protocol/UdpSprotoType.h",
# "net/protocol/UdpProtocol.h"). Included from src/net/module.cmake with LAYER_TARGET = net.

# client_generate_protocol(<root> <out var>): rules that generate both schemas into
# <root>/net/protocol/ and the list of generated files. The fuzz targets and benchmarks use it for
# a copy of their own, so that they need nothing of the game but the messages.
function(client_generate_protocol root out_var)
  set(schemas "${CMAKE_SOURCE_DIR}/src/net/protocol")
  set(out "${root}/net/protocol")
  set(all "")
  foreach(schema_entry "lobby;SprotoType;Protocol" "battle;UdpSprotoType;UdpProtocol")
    list(GET schema_entry 0 schema)
    list(GET schema_entry 1 ns)
    list(GET schema_entry 2 table)
    set(files "${out}/${ns}.h" "${out}/${ns}.cpp" "${out}/${table}.h" "${out}/${table}.cpp")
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

get_target_property(_net_type ${LAYER_TARGET} TYPE)
if(_net_type STREQUAL "INTERFACE_LIBRARY")
  message(FATAL_ERROR "the generated protocol needs ${LAYER_TARGET} to be a static library")
endif()
client_generate_protocol("${CLIENT_GEN_ROOT}" _protocol_sources)
target_sources(${LAYER_TARGET} PRIVATE ${_protocol_sources})
target_include_directories(${LAYER_TARGET} PUBLIC "${CLIENT_GEN_ROOT}")
target_link_libraries(${LAYER_TARGET} PUBLIC platform_sproto)

# Every game library may include the generated headers; this target lets them wait for protogen.
add_custom_target(protocol_headers DEPENDS ${_protocol_sources})

# The lobby and battle message classes and protocol tables, generated at build time by protogen
# from the schema texts beside this file into ${CLIENT_GEN_ROOT}/net/protocol/ (included as
# "net/protocol/SprotoType.h", "net/protocol/Protocol.h", "net/protocol/UdpSprotoType.h",
# "net/protocol/UdpProtocol.h"). Included from src/net/module.cmake with LAYER_TARGET = net.

set(_protocol_out "${CLIENT_GEN_ROOT}/net/protocol")
set(_protocol_sources "")

# client_protocol(<schema file> <namespace> <table class>)
function(client_protocol schema ns table)
  set(out "${_protocol_out}")
  set(files "${out}/${ns}.h" "${out}/${ns}.cpp" "${out}/${table}.h" "${out}/${table}.cpp")
  add_custom_command(
    OUTPUT ${files}
    COMMAND protogen "${CMAKE_CURRENT_LIST_DIR}/${schema}" ${ns} ${table} "${out}" "net/protocol/"
    DEPENDS protogen "${CMAKE_CURRENT_LIST_DIR}/${schema}"
    COMMENT "protogen: ${schema} -> ${ns}, ${table}"
    VERBATIM)
  set(_protocol_sources ${_protocol_sources} ${files} PARENT_SCOPE)
endfunction()

client_protocol(lobby.sproto SprotoType Protocol)
client_protocol(battle.sproto UdpSprotoType UdpProtocol)

get_target_property(_net_type ${LAYER_TARGET} TYPE)
if(_net_type STREQUAL "INTERFACE_LIBRARY")
  message(FATAL_ERROR "the generated protocol needs ${LAYER_TARGET} to be a static library")
endif()
target_sources(${LAYER_TARGET} PRIVATE ${_protocol_sources})
target_include_directories(${LAYER_TARGET} PUBLIC "${CLIENT_GEN_ROOT}")
target_link_libraries(${LAYER_TARGET} PUBLIC platform_sproto)

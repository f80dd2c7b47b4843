# The seeded link simulator shared by the KCP tests and the KCP benchmark; whichever list comes
# first defines it.
if(NOT TARGET kcp_link_sim)
  add_library(kcp_link_sim STATIC "${CMAKE_SOURCE_DIR}/tests/support/kcp/LinkSimulator.cpp")
  target_compile_options(kcp_link_sim PRIVATE ${CLIENT_WARNINGS})
  target_include_directories(kcp_link_sim PUBLIC "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(kcp_link_sim PUBLIC platform_kcp)
endif()

# Layer libraries.
#
# Every layer gets its own include root under the build folder holding a single link named after the
# layer (for example build/include/engine/engine -> src/engine). A target sees only the roots of the
# layers it links, so an include of a higher layer fails to compile instead of creeping in.
#
# The engine and platform layers are made of one static library per subfolder (engine_core,
# platform_kcp, ...), gathered by the interface targets `engine` and `platform`; a subfolder's
# library links the layers below it and, through its module.cmake, whatever else it needs. Each game
# subsystem is one library of its own with its own root (client_game_library).
#
# Configuring writes only into the build folder.

set(CLIENT_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/include")
set(CLIENT_GEN_ROOT "${CMAKE_BINARY_DIR}/gen")
file(MAKE_DIRECTORY "${CLIENT_GEN_ROOT}")

# Every target of ours compiles with these; the CI presets (asan, tsan, fuzz) turn them into errors
# (CLIENT_WARNINGS_AS_ERRORS), so a new warning fails scripts/test. The platform codecs, which do
# the byte and integer arithmetic of outside input, also warn on implicit conversions.
option(CLIENT_WARNINGS_AS_ERRORS "Treat compiler warnings as errors (the CI presets set it)" OFF)
set(CLIENT_WARNINGS -Wall -Wextra -Wshadow)
if(CLIENT_WARNINGS_AS_ERRORS)
  list(APPEND CLIENT_WARNINGS -Werror)
endif()
set(CLIENT_CODEC_WARNINGS -Wconversion)

# Makes build/include/<root_name>/<link_path> point at src/<src_path>; returns the root.
function(client_include_link root_name link_path src_path out_var)
  set(root "${CLIENT_INCLUDE_ROOT}/${root_name}")
  get_filename_component(parent "${root}/${link_path}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${src_path}" "${root}/${link_path}" SYMBOLIC)
  set(${out_var} "${root}" PARENT_SCOPE)
endfunction()

# A static library of the .cpp files below src/<dir> (an interface library when there are none).
function(client_library name dir include_root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_compile_options(${name} PRIVATE ${CLIENT_WARNINGS})
    target_include_directories(${name} PUBLIC "${include_root}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${include_root}")
  endif()
endfunction()

# Links a target whether it is static or interface.
function(client_link name)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# Includes src/<dir>/<sub>/module.cmake with LAYER_TARGET set, if there is one.
macro(client_module target dir)
  set(LAYER_TARGET ${target})
  if(EXISTS "${CMAKE_SOURCE_DIR}/src/${dir}/module.cmake")
    include("${CMAKE_SOURCE_DIR}/src/${dir}/module.cmake")
  endif()
endmacro()

# A layer of subfolder libraries: <layer>_<sub> for each subfolder of src/<layer> (except EXCLUDE),
# all linking DEPS, gathered by the interface target <layer>.
function(client_sublayer layer)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
  client_include_link(${layer} ${layer} ${layer} root)
  add_library(${layer} INTERFACE)
  target_include_directories(${layer} INTERFACE "${root}")
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${layer}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY "${child}")
      continue()
    endif()
    get_filename_component(sub "${child}" NAME)
    if(sub IN_LIST L_EXCLUDE)
      continue()
    endif()
    client_library(${layer}_${sub} ${layer}/${sub} "${root}")
    client_link(${layer}_${sub} ${L_DEPS})
    client_module(${layer}_${sub} ${layer}/${sub})
    target_link_libraries(${layer} INTERFACE ${layer}_${sub})
  endforeach()
endfunction()

# A game library for src/<dir> (DIR, default <name>): a static library of the folder's .cpp files,
# subfolders included (an interface library while there are none), with the include root
# build/include/<name>/<dir> -> src/<dir>, linking DEPS publicly, then the folder's module.cmake. A
# folder that does not exist yet gives an empty interface library.
function(client_game_library name)
  cmake_parse_arguments(G "" "DIR" "DEPS" ${ARGN})
  if(NOT G_DIR)
    set(G_DIR ${name})
  endif()
  set(root "${CLIENT_INCLUDE_ROOT}/${name}")
  if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/src/${G_DIR}")
    client_include_link(${name} ${G_DIR} ${G_DIR} root)
  else()
    file(MAKE_DIRECTORY "${root}")
  endif()
  client_library(${name} ${G_DIR} "${root}")
  client_link(${name} ${G_DEPS})
  client_module(${name} ${G_DIR})
endfunction()

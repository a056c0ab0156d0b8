# Helpers shared by the project's CMakeLists.

# Gives `target` the project's warnings and sanitizer flags (ryx_build_flags), as a
# build-only requirement: installed targets do not carry them to their users.
function(ryx_target_flags target)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:ryx_build_flags>)
endfunction()

# Fails the configuration when a target compiled below `dir` does not take the
# project's flags, naming the target and the fix.
function(ryx_check_build_flags dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links MATCHES "ryx_build_flags")
      message(FATAL_ERROR "target ${target} does not take the project's warnings and "
                          "sanitizer flags: call ryx_target_flags(${target}) after it")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    ryx_check_build_flags(${subdir})
  endforeach()
endfunction()

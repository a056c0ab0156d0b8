# Installation of the plug-in and the host layer as a CMake package:
#   find_package(RyxOrvPlayCommands 1.0 REQUIRED)
#   target_link_libraries(my-host-command PRIVATE Ryx::OrvPlayCommands)  # brings Ryx::Host
# Headers go to <prefix>/include/ryx, libraries to <prefix>/lib, the package files to
# <prefix>/lib/cmake/RyxOrvPlayCommands.
include(CMakePackageConfigHelpers)

set(RYX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/RyxOrvPlayCommands)

install(TARGETS RyxHost RyxOrvPlayCommands
        EXPORT RyxOrvPlayCommandsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ryx)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ ${PROJECT_SOURCE_DIR}/host/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ryx COMPONENT development
        FILES_MATCHING PATTERN "*.h")
install(EXPORT RyxOrvPlayCommandsTargets
        NAMESPACE Ryx::
        DESTINATION ${RYX_PACKAGE_DIR} COMPONENT development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/RyxOrvPlayCommandsConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/RyxOrvPlayCommandsConfig.cmake
                              INSTALL_DESTINATION ${RYX_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/RyxOrvPlayCommandsConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/RyxOrvPlayCommandsConfig.cmake
              ${PROJECT_BINARY_DIR}/RyxOrvPlayCommandsConfigVersion.cmake
        DESTINATION ${RYX_PACKAGE_DIR} COMPONENT development)

# pkg-config, for builds that do not use CMake:
#   c++ main.cpp $(pkg-config --cflags --libs ryx-orvplaycommands)
file(RELATIVE_PATH RYX_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/ryx-orvplaycommands.pc.in
               ${PROJECT_BINARY_DIR}/ryx-orvplaycommands.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ryx-orvplaycommands.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# Debian packages from the same rules, split as Debian splits a library: `cpack -G DEB`
# in a release build folder writes, into packages/ there,
#   libryx-orvplaycommands1      the two shared libraries (component runtime)
#   libryx-orvplaycommands-dev   headers, CMake package, pkg-config file, .so links
#                                (component development)
#   ryx-tour                     the host application (component tour)
# Each package's libraries and programs get their dependencies from dpkg-shlibdeps, so a
# library ryx-tour comes to link is depended on without a change here; the packages
# depend on one another at the same version. Each description's first line is its
# summary.
set(RYX_DEB_RUNTIME libryx-orvplaycommands${PROJECT_VERSION_MAJOR})
set(CPACK_PACKAGE_NAME "ryx-orvplaycommands")
set(CPACK_PACKAGE_VENDOR "RyxOrvPlay")
set(CPACK_PACKAGE_CONTACT "RyxOrvPlay maintainers <maintainers@ryxorvplay.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
if(RYX_BUILD_APPS)
  list(APPEND CPACK_COMPONENTS_ALL tour)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries, which ryx-tour links, are found in the build tree; the dependency
# on them is the runtime package's, given below at this version.
get_target_property(RYX_HOST_LIB_DIR RyxHost BINARY_DIR)
get_target_property(RYX_PLUGIN_LIB_DIR RyxOrvPlayCommands BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${RYX_HOST_LIB_DIR} ${RYX_PLUGIN_LIB_DIR})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${RYX_DEB_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The shared libraries' shlibs file, so that packages built against them depend on them.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Guided camera tours for a 3D design host - libraries
The tour plug-in RyxOrvPlayCommands plays an automatic guided tour of selected
objects in a viewer of its host: the camera eases to each element, frames it,
orbits it or shows it from seven standard views, and returns; the element in focus
can be highlighted with the rest of the scene ghosted. The package also holds
RyxHost, the small host layer (scene graph, viewer, commands, event loop with a
virtual clock) that the plug-in runs on here.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libryx-orvplaycommands-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${RYX_DEB_RUNTIME} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Guided camera tours for a 3D design host - development files
Headers of the tour controller and of the host layer (under include/ryx), the CMake
package (find_package(RyxOrvPlayCommands) gives Ryx::OrvPlayCommands and Ryx::Host),
the pkg-config file ryx-orvplaycommands and the .so links, for building a host
command against the tour plug-in.")

set(CPACK_DEBIAN_TOUR_PACKAGE_NAME ryx-tour)
set(CPACK_DEBIAN_TOUR_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_TOUR_PACKAGE_DEPENDS "${RYX_DEB_RUNTIME} (= ${PROJECT_VERSION})")
# Pictures are drawn through EGL, which libepoxy loads when they are asked for; the demo
# tours the package of test models when it is there.
set(CPACK_DEBIAN_TOUR_PACKAGE_RECOMMENDS "libegl1, libegl-mesa0")
set(CPACK_DEBIAN_TOUR_PACKAGE_SUGGESTS "assimp-testmodels")
set(CPACK_DEBIAN_TOUR_DESCRIPTION "Guided camera tours of scenes and 3D models
ryx-tour plays the guided tours of the RyxOrvPlayCommands plug-in on scenario files
and on model files (glTF, OBJ, STL, COLLADA and every other format assimp reads),
in virtual or wall-clock time, writes a trace of what happened and draws the tour
to PNG frames, a GIF or a contact sheet, or live in a window.")
include(CPack)

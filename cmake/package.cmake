# What `cmake --install` puts in a prefix for model programs built outside
# this tree: the libraries, each library's headers under its own include
# prefix (include/morvil, include/tessarin, include/ranef), a CMake package
# (find_package(tessarin): tessarin::tessarin for a model without random
# effects, tessarin::ranef for one with them) and pkg-config files (tessarin,
# ranef). Nothing of the build tree or of the sources but the headers.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tessarin)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# A program compiled against a library must see the layout the library was
# built with (the safe build's checks change it) and, after a sanitized
# build, link the sanitizers' run-time.
set(package_definitions)
set(package_options)
if(MORVIL_SAFE_BUILD)
  target_compile_definitions(morvil INTERFACE $<INSTALL_INTERFACE:MORVIL_SAFE_BUILD>)
  list(APPEND package_definitions -DMORVIL_SAFE_BUILD)
endif()
if(MORVIL_SANITIZE)
  foreach(flag ${sanitizer_flags})
    target_compile_options(morvil INTERFACE $<INSTALL_INTERFACE:${flag}>)
    target_link_options(morvil INTERFACE $<INSTALL_INTERFACE:${flag}>)
  endforeach()
  list(APPEND package_options ${sanitizer_flags})
endif()

# Each header at its place below the library's include root.
function(install_library_headers root prefix)
  file(GLOB_RECURSE headers RELATIVE ${root} ${root}/*.hpp)
  foreach(header ${headers})
    get_filename_component(dir ${header} DIRECTORY)
    install(FILES ${root}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${prefix}/${dir})
  endforeach()
endfunction()
install_library_headers(${PROJECT_SOURCE_DIR}/linad99 morvil)
install_library_headers(${PROJECT_SOURCE_DIR}/nh99 tessarin)
install_library_headers(${PROJECT_SOURCE_DIR}/randeff ranef)

install(TARGETS morvil tessarin ranef EXPORT tessarin_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT tessarin_targets NAMESPACE tessarin:: DESTINATION ${package_dir})
if(TARGET tessarin_mpi)
  install_library_headers(${PROJECT_SOURCE_DIR}/mpi_layer tessarin_mpi)
  install(TARGETS tessarin_mpi EXPORT tessarin_mpi_targets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT tessarin_mpi_targets NAMESPACE tessarin:: DESTINATION ${package_dir})
endif()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tessarinConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/tessarinConfig.cmake
                              INSTALL_DESTINATION ${package_dir})
install(FILES ${PROJECT_BINARY_DIR}/package/tessarinConfig.cmake DESTINATION ${package_dir})

# The pkg-config files name the prefix relative to their own place, since
# the prefix is chosen when installing (cmake --install --prefix), not here.
file(RELATIVE_PATH pkgconfig_to_prefix /${pkgconfig_dir} /)
string(REPLACE ";" " " package_cflags "${package_definitions};${package_options}")
string(REPLACE ";" " " package_libs "${package_options}")
foreach(name tessarin ranef)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${name}.pc.in ${PROJECT_BINARY_DIR}/package/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${name}.pc DESTINATION ${pkgconfig_dir})
endforeach()

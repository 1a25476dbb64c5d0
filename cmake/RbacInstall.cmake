# Install rules: the library with its SONAME links, the header, the rbac tool, the man pages and
# the documentation in the GNU directories, a CMake package (find_package(rbac) gives the imported
# target rbac::rbac) and a pkg-config file (rbac.pc).  Both package files are relocatable: they
# find the installed tree from where they lie, so `cmake --install --prefix DIR` works for any DIR.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# In the build tree the header comes from the sources; in an installed tree from includedir.
set_property(TARGET rbac PROPERTY INTERFACE_INCLUDE_DIRECTORIES "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>")

install(TARGETS rbac EXPORT rbacTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/rbac.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The simulated platform is never installed.  A development build's library (RBAC_WITH_SIM) needs
# it all the same: such an install is for looking at, not for use.
if(RBAC_WITH_SIM)
  install(CODE "message(STATUS \"Note: this development build's librbac.so needs the simulated platform (libkestos_sim.so), which is never installed\")")
endif()

# The tool embeds the library.  Over the simulator it needs no library of this project; over the
# switch's libraries it finds them beside librbac.so.
if(TARGET rbac_tool)
  if(NOT RBAC_TOOL_WITH_SIM)
    file(RELATIVE_PATH tool_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
    set_target_properties(rbac_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${tool_to_lib}")
  endif()
  install(TARGETS rbac_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# CMake package.
set(RBAC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/rbac)
install(EXPORT rbacTargets NAMESPACE rbac:: DESTINATION ${RBAC_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/rbacConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/rbacConfig.cmake INSTALL_DESTINATION ${RBAC_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/rbacConfigVersion.cmake VERSION ${PROJECT_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/rbacConfig.cmake ${CMAKE_BINARY_DIR}/package/rbacConfigVersion.cmake
        DESTINATION ${RBAC_CMAKE_DIR})

# pkg-config file, its prefix found from its own directory.
file(RELATIVE_PATH RBAC_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" RBAC_PC_TO_PREFIX "${RBAC_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/rbac.pc.in ${CMAKE_BINARY_DIR}/package/rbac.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/rbac.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Man pages: rbac(1), librbac(3), and one librbac(3) link page per function its NAME section lists.
set(RBAC_MAN_DIR ${PROJECT_SOURCE_DIR}/doc/man)
install(FILES ${RBAC_MAN_DIR}/rbac.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RBAC_MAN_DIR}/librbac.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
file(READ ${RBAC_MAN_DIR}/librbac.3 librbac_page)
string(REGEX MATCH "\n\\.SH NAME\n([^\n]*)" librbac_name "${librbac_page}")
string(REGEX MATCHALL "(rbac_|set_chassis_)[a-z_]+" RBAC_MAN3_FUNCTIONS "${CMAKE_MATCH_1}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RBAC_MAN_DIR}/librbac.3)
foreach(fn ${RBAC_MAN3_FUNCTIONS})
  file(WRITE ${CMAKE_BINARY_DIR}/package/man3/${fn}.3 ".so man3/librbac.3\n")
  install(FILES ${CMAKE_BINARY_DIR}/package/man3/${fn}.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
endforeach()

# Documentation and the sample databases' sources.
foreach(doc ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/tools/rbac/README.md)
  if(EXISTS ${doc})
    file(RELATIVE_PATH doc_name ${PROJECT_SOURCE_DIR} ${doc})
    string(REPLACE "/" "-" doc_name "${doc_name}")
    install(FILES ${doc} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME ${doc_name})
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/sample/README.md ${PROJECT_SOURCE_DIR}/data/sample/static.sql
              ${PROJECT_SOURCE_DIR}/data/sample/dynamic.sql ${PROJECT_SOURCE_DIR}/data/sample/group
              ${PROJECT_SOURCE_DIR}/data/sample/passwd
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/sample)

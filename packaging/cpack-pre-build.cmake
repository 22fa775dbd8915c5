# Run by cpack after it has staged the installed files and before it builds
# the Debian package from them: what only the package holds.
set(ENV{DESTDIR} "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Lintian's overrides, for the statically linked program they are written
# for (the dynamically linked one needs none).
if(CPACK_VORKA_STATIC)
  file(INSTALL "${CPACK_VORKA_SOURCE_DIR}/packaging/debian/lintian-overrides"
       DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides"
       RENAME vorka)
endif()

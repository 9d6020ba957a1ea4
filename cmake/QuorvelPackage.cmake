# Packages: on Windows a portable zip and a per-user installer (CPack ZIP and NSIS); on Linux a
# Debian package (CPack DEB). `make windows` and `make package` call cpack.

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture-in-picture layout designer for the Strevia Switcher")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel@korvane.com>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack/ProjectConfig.cmake)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    quorvel_windows_install()
    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvel)
    set(CPACK_NSIS_PACKAGE_NAME Quorvel)
    set(CPACK_NSIS_DISPLAY_NAME Quorvel)
    # The installer's own script (cmake/cpack/NSIS.template.in): per user, no administrator.
    list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/cpack)
else()
    include(GNUInstallDirs)
    install(TARGETS quorvel quorvel-tool strevia-switcher-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
    install(FILES ${_linux}/com.korvane.Quorvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${_linux}/com.korvane.Quorvel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${_linux}/com.korvane.Quorvel.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(_size 48 128 256)
        install(FILES ${_linux}/icons/${_size}/com.korvane.Quorvel.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
    endforeach()
    install(FILES ${_linux}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
    # Debian wants the changelog compressed with gzip -9n.
    set(_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
    add_custom_command(OUTPUT ${_changelog}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND gzip -9nc ${_linux}/changelog > ${_changelog}
        DEPENDS ${_linux}/changelog VERBATIM)
    add_custom_target(package-changelog ALL DEPENDS ${_changelog})
    install(FILES ${_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
    set(_manpages)
    foreach(_page quorvel quorvel-tool strevia-switcher-sim)
        set(_man ${CMAKE_BINARY_DIR}/packaging/${_page}.1.gz)
        add_custom_command(OUTPUT ${_man}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
            COMMAND gzip -9nc ${_linux}/${_page}.1 > ${_man}
            DEPENDS ${_linux}/${_page}.1 VERBATIM)
        list(APPEND _manpages ${_man})
    endforeach()
    add_custom_target(package-manpages ALL DEPENDS ${_manpages})
    install(FILES ${_manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_PACKAGE_SECTION video)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorvel.korvane.com/")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_PACKAGE_DESCRIPTION
        "Quorvel designs the picture-in-picture layouts of the Strevia Switcher:\n up to four PIP windows over the programme picture, placed, sized, cropped\n and bordered, in six template slots per set, with a live preview of the\n switcher's inputs.")
endif()

include(CPack)

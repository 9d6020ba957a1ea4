# The Windows build (mingw-w64 against the libraries of scripts/windows-deps.sh): GoogleTest from
# Debian's sources, every program in one folder with the DLLs and plug-ins it needs, so that the
# programs and the tests run from there under Wine, and the same set installed for the zip and the
# installer.

set(QUORVEL_WINDOWS_DEPS "" CACHE PATH "Install folder of scripts/windows-deps.sh")
if(NOT QUORVEL_WINDOWS_DEPS)
    message(FATAL_ERROR "QUORVEL_WINDOWS_DEPS is not set; 'make windows' sets it")
endif()

# Every program in bin/, beside its DLLs.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(QUORVEL_WINDOWS_BIN ${CMAKE_BINARY_DIR}/bin)
add_compile_definitions(UNICODE _UNICODE)

# GoogleTest for Windows from Debian's source package, under the names find_package gives.
if(QUORVEL_BUILD_TESTS)
    set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(_lib gtest gtest_main gmock gmock_main)
        if(NOT TARGET GTest::${_lib})
            add_library(GTest::${_lib} ALIAS ${_lib})
        endif()
    endforeach()
endif()

# The runtime: the mingw DLLs, zlib, FFmpeg, libjpeg-turbo, Qt and its plug-ins.
set(_mingw_gcc_dir /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
set(_mingw_lib_dir /usr/x86_64-w64-mingw32/lib)
set(QUORVEL_WINDOWS_DLLS
    ${_mingw_gcc_dir}/libstdc++-6.dll ${_mingw_gcc_dir}/libgcc_s_seh-1.dll
    ${_mingw_lib_dir}/libwinpthread-1.dll ${_mingw_lib_dir}/zlib1.dll)
file(GLOB _dep_dlls ${QUORVEL_WINDOWS_DEPS}/bin/*.dll)
# Qt's debug-free DLLs that the programs load: the modules and what they bring in.
list(FILTER _dep_dlls EXCLUDE REGEX "/Qt6(OpenGLWidgets|Xml|Sql|Network|PrintSupport|DBus)[.]dll$")
list(APPEND QUORVEL_WINDOWS_DLLS ${_dep_dlls})
set(QUORVEL_WINDOWS_PLUGINS
    platforms/qwindows.dll platforms/qoffscreen.dll platforms/qminimal.dll
    styles/qwindowsvistastyle.dll
    imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll)

set(_stamp ${CMAKE_BINARY_DIR}/windows-runtime.stamp)
set(_copy_commands)
foreach(_dll ${QUORVEL_WINDOWS_DLLS})
    list(APPEND _copy_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_dll} ${QUORVEL_WINDOWS_BIN}/)
endforeach()
foreach(_plugin ${QUORVEL_WINDOWS_PLUGINS})
    get_filename_component(_kind ${_plugin} DIRECTORY)
    set(_source ${QUORVEL_WINDOWS_DEPS}/plugins/${_plugin})
    if(EXISTS ${_source})
        list(APPEND _copy_commands
             COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVEL_WINDOWS_BIN}/${_kind}
             COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_source} ${QUORVEL_WINDOWS_BIN}/${_kind}/)
    endif()
endforeach()
add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVEL_WINDOWS_BIN}
    ${_copy_commands}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/win32/qt.conf
            ${QUORVEL_WINDOWS_BIN}/qt.conf
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${QUORVEL_WINDOWS_DLLS} ${PROJECT_SOURCE_DIR}/win32/qt.conf
    COMMENT "Copying the Windows runtime DLLs and Qt plug-ins beside the programs")
add_custom_target(windows-runtime ALL DEPENDS ${_stamp})

# What the zip and the installer hold: the programs, the runtime, qt.conf, the read-me, the
# licences and the pictures the designer looks for beside its executable.
function(quorvel_windows_install)
    install(TARGETS quorvel quorvel-tool strevia-switcher-sim RUNTIME DESTINATION .)
    # Only what the programs load: the tests' Qt Test and what no program imports stay out.
    set(_shipped ${QUORVEL_WINDOWS_DLLS})
    list(FILTER _shipped EXCLUDE REGEX "/(Qt6Test|Qt6OpenGL|Qt6Concurrent|libjpeg-62)[.]dll$")
    install(FILES ${_shipped} ${PROJECT_SOURCE_DIR}/win32/qt.conf DESTINATION .)
    foreach(_plugin ${QUORVEL_WINDOWS_PLUGINS})
        get_filename_component(_kind ${_plugin} DIRECTORY)
        if(EXISTS ${QUORVEL_WINDOWS_DEPS}/plugins/${_plugin})
            install(FILES ${QUORVEL_WINDOWS_DEPS}/plugins/${_plugin} DESTINATION ${_kind})
        endif()
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/win32/package/LEIAME.txt DESTINATION .)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/win32/package/licences/ DESTINATION licences)
    install(DIRECTORY ${QUORVEL_WINDOWS_DEPS}/licences/ DESTINATION licences)
    if(EXISTS ${CMAKE_BINARY_DIR}/pictures/back_transp.png)
        install(FILES ${CMAKE_BINARY_DIR}/pictures/back_transp.png DESTINATION .)
    endif()
endfunction()

# Tests and helpers run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

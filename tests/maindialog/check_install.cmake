# Installs each install component of the build into a fresh prefix of its own and checks
# that it holds its files and none of the other's: find (pelkin-find, its manual page and
# completions) and desktop (every file a desktop needs, and the window's manual page).
# Usage: cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DICON_SIZES=16;32;... -DEXPECT_FIND=ON|OFF -P check_install.cmake
cmake_policy(VERSION 3.25)
set(desktop_files
    bin/pelkin
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/man/man1/pelkin.1.gz
    share/doc/pelkin/copyright
    share/doc/pelkin/changelog.gz
    share/doc/pelkin/README.md.gz)
foreach(size IN LISTS ICON_SIZES)
    list(APPEND desktop_files share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
set(find_files
    bin/pelkin-find
    share/man/man1/pelkin-find.1.gz
    share/bash-completion/completions/pelkin-find
    share/zsh/vendor-completions/_pelkin-find
    share/fish/vendor_completions.d/pelkin-find.fish
    share/doc/pelkin-find/copyright
    share/doc/pelkin-find/changelog.gz
    share/doc/pelkin-find/README.md.gz)
set(components desktop)
if(EXPECT_FIND)
    list(APPEND components find)
endif()
foreach(component IN LISTS components)
    set(prefix ${PREFIX}/${component})
    file(REMOVE_RECURSE ${prefix})
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ${component}
        RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake --install --component ${component} failed: ${result}")
    endif()
    foreach(path IN LISTS ${component}_files)
        if(NOT EXISTS ${prefix}/${path})
            message(FATAL_ERROR "not installed with ${component}: ${path}")
        endif()
    endforeach()
    file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
    foreach(path IN LISTS installed)
        if(NOT path IN_LIST ${component}_files)
            message(FATAL_ERROR "installed with ${component}, but not its: ${path}")
        endif()
    endforeach()
endforeach()
set(all_prefixes ${PREFIX})
set(PREFIX ${PREFIX}/desktop)

# Each PNG is as large as its theme folder says: width and height from its IHDR chunk.
foreach(size IN LISTS ICON_SIZES)
    set(png ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
    file(READ ${png} header OFFSET 12 LIMIT 12 HEX)
    math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${want}" 2 -1 want)
    string(LENGTH "${want}" digits)
    while(digits LESS 8)
        string(PREPEND want 0)
        math(EXPR digits "${digits} + 1")
    endwhile()
    if(NOT header STREQUAL "49484452${want}${want}")
        message(FATAL_ERROR "${png}: not a ${size}x${size} PNG (IHDR ${header})")
    endif()
endforeach()
# The desktop entry and the AppStream metadata name the icon that was installed.
file(READ ${PREFIX}/share/applications/${APP_ID}.desktop entry)
file(READ ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml metainfo)
if(NOT entry MATCHES "\nIcon=${APP_ID}\n" OR NOT metainfo MATCHES "<icon type=\"stock\">${APP_ID}</icon>")
    message(FATAL_ERROR "the desktop entry or the AppStream metadata does not name the icon ${APP_ID}")
endif()
file(READ ${PREFIX}/share/icons/hicolor/scalable/apps/${APP_ID}.svg svg)
if(NOT svg MATCHES "<svg [^>]*viewBox=")
    message(FATAL_ERROR "the scalable icon is no SVG")
endif()
file(REMOVE_RECURSE ${all_prefixes})

# Installs the build into a fresh prefix and checks that every file a desktop needs is there,
# and the manual pages and shell completion.
# Usage: cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DICON_SIZES=16;32;... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
    bin/pelkin
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${APP_ID}.svg)
foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
if(EXPECT_FIND)
    list(APPEND expected bin/pelkin-find share/man/man1/pelkin-find.1.gz
        share/bash-completion/completions/pelkin-find
        share/zsh/vendor-completions/_pelkin-find
        share/fish/vendor_completions.d/pelkin-find.fish)
endif()
list(APPEND expected share/man/man1/pelkin.1.gz)
foreach(path IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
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
file(REMOVE_RECURSE ${PREFIX})

# Run by CPack in the staging folder before the package is made: strips the programs
# as Debian's dh_strip does, their symbols and the sections no program needs
# (.comment, .note); the build ID stays.
# One staging folder per package: <component>/usr/bin.
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/*")
if(NOT programs)
    message(FATAL_ERROR "no program to strip in ${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin")
endif()
foreach(program IN LISTS programs)
    execute_process(COMMAND ${CPACK_STRIP_PROGRAM} --remove-section=.comment --remove-section=.note ${program}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "strip failed on ${program}")
    endif()
endforeach()

# The About box's version header follows the commits of the build, not those
# of the configuration: after a new commit the next run of the header script
# writes the new count and hash, and an unchanged version leaves the header
# untouched (nothing is rebuilt).
#
# Expects: SCRIPT (writeversionheader.cmake), WORK_DIR (scratch folder),
# GIT_EXECUTABLE.

if(NOT GIT_EXECUTABLE)
    message(FATAL_ERROR "git is needed for this test")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/repo)
set(header ${WORK_DIR}/vexor17version.h)

function(git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -c user.name=Test -c user.email=test@example.org
                            -c commit.gpgsign=false ${ARGN}
        WORKING_DIRECTORY ${WORK_DIR}/repo
        RESULT_VARIABLE result OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "git ${ARGN} failed: ${errors}")
    endif()
    set(git_output "${output}" PARENT_SCOPE)
endfunction()

function(write_header)
    execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${header} -DSOURCE_DIR=${WORK_DIR}/repo
                            -DGIT_EXECUTABLE=${GIT_EXECUTABLE} -DVERSION_MAJOR=1
                            -DVERSION_MINOR=2 -DVERSION_PATCH=3 -P ${SCRIPT}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the header script failed")
    endif()
endfunction()

function(expect_version count)
    git(rev-parse --short=7 HEAD)
    string(TIMESTAMP today "%Y-%m-%d")
    file(READ ${header} content)
    set(expected "#define VEXOR17_VERSION_TEXT \"v1.2.3-${count}-g${git_output}\"")
    string(FIND "${content}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "expected ${expected} in:\n${content}")
    endif()
    string(FIND "${content}" "#define VEXOR17_BUILD_DATE \"${today}\"" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "expected the date ${today} in:\n${content}")
    endif()
endfunction()

git(init -q)
file(WRITE ${WORK_DIR}/repo/a.txt "one")
git(add a.txt)
git(commit -q -m one)
write_header()
expect_version(1)

# Unchanged version: the header keeps its time stamp.
file(TIMESTAMP ${header} before "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
write_header()
file(TIMESTAMP ${header} after "%s")
if(NOT before STREQUAL after)
    message(FATAL_ERROR "an unchanged header was written again")
endif()

# A new commit: the next build shows it.
file(WRITE ${WORK_DIR}/repo/a.txt "two")
git(commit -q -a -m two)
write_header()
expect_version(2)

file(REMOVE_RECURSE ${WORK_DIR})

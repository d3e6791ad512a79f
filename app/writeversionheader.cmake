# Writes the header with the version text and the build date of the About box
# ("v1.0.0-42-gabc1234" and "2024-05-17"), taken when the program is built.
# The header is rewritten only when its text changes, so an unchanged version
# rebuilds nothing.
#
# Expects: OUTPUT (header path), SOURCE_DIR (the repository), GIT_EXECUTABLE
# (may be empty), VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH.

set(commit_count 0)
set(commit_hash 0000000)
if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
        WORKING_DIRECTORY ${SOURCE_DIR}
        OUTPUT_VARIABLE git_count OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_count_result ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
        WORKING_DIRECTORY ${SOURCE_DIR}
        OUTPUT_VARIABLE git_hash OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_hash_result ERROR_QUIET)
    if(git_count_result EQUAL 0 AND git_hash_result EQUAL 0)
        set(commit_count ${git_count})
        set(commit_hash ${git_hash})
    endif()
endif()
string(TIMESTAMP build_date "%Y-%m-%d")
set(version_text "v${VERSION_MAJOR}.${VERSION_MINOR}.${VERSION_PATCH}-${commit_count}-g${commit_hash}")

set(content "// Generated at build time; do not edit.
#pragma once

#define VEXOR17_VERSION_TEXT \"${version_text}\"
#define VEXOR17_BUILD_DATE \"${build_date}\"
")

set(old_content "")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old_content)
endif()
if(NOT old_content STREQUAL content)
    file(WRITE ${OUTPUT} "${content}")
endif()

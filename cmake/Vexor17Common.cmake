# Settings shared by every target of the project.
add_library(vexor17_common_config INTERFACE)
target_compile_features(vexor17_common_config INTERFACE cxx_std_17)
set_target_properties(vexor17_common_config PROPERTIES INTERFACE_CXX_EXTENSIONS OFF)
target_compile_options(vexor17_common_config INTERFACE -Wall -Wextra)
target_compile_definitions(vexor17_common_config INTERFACE
    QT_DISABLE_DEPRECATED_BEFORE=0x050F00
    QT_NO_CAST_FROM_BYTEARRAY)
if(VEXOR17_SANITIZE)
    target_compile_options(vexor17_common_config INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(vexor17_common_config INTERFACE -fsanitize=address,undefined)
endif()
# The fuzz build: every object carries libFuzzer's coverage hooks and both
# sanitizers; the fuzz programs alone link the fuzzer's main.
if(VEXOR17_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VEXOR17_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    target_compile_options(vexor17_common_config INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(vexor17_common_config INTERFACE -fsanitize=address,undefined)
endif()

# Keeps the names that are targets (folder libraries that exist yet).
function(vexor17_existing_targets out)
    set(result "")
    foreach(name IN LISTS ARGN)
        if(TARGET ${name})
            list(APPEND result ${name})
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# A library folder: every .cpp, .h, .ui and .qrc of the folder (not of its
# subfolders) is a source of one static library. The folder is the current
# one, or FOLDER (relative to it) for a library in a subfolder, so that a
# folder split by subject costs a line per subfolder:
#   vexor17_add_folder_library(widgets_display_scheme FOLDER scheme LIBS ...)
function(vexor17_add_folder_library target)
    cmake_parse_arguments(ARG "" "FOLDER" "LIBS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_FOLDER)
        set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "_init\\.cpp$")
    # A folder's target appears with its first code.
    if(NOT sources)
        return()
    endif()
    vexor17_existing_targets(libs ${ARG_LIBS})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${dir} ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(${target} PUBLIC vexor17_common_config ${libs})
    # Static initialisers of the folder: files ending in _init.cpp, and the
    # compiled-in resources (.qrc), whose registration is a static initialiser.
    file(GLOB inits CONFIGURE_DEPENDS ${dir}/*_init.cpp ${dir}/*.qrc)
    # They travel with the library: every program that links it, directly or
    # through another library, gets these objects among its own sources, so
    # no static archive can drop them. Only programs take them (a static
    # library in between would carry a second copy).
    if(inits)
        add_library(${target}_init OBJECT ${inits})
        target_link_libraries(${target}_init PRIVATE ${target})
        set(is_program "$<IN_LIST:$<TARGET_PROPERTY:TYPE>,EXECUTABLE;SHARED_LIBRARY;MODULE_LIBRARY>")
        target_sources(${target} INTERFACE "$<${is_program}:$<TARGET_OBJECTS:${target}_init>>")
    endif()
endfunction()

# One target that stands for the libraries of a folder's subfolders: whoever
# links it links them all, with their initialisers.
#   vexor17_add_library_group(widgets_display widgets_display_objects ...)
function(vexor17_add_library_group target)
    vexor17_existing_targets(libs ${ARGN})
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${libs})
endfunction()

# A Qt Test executable registered with CTest, run offscreen.
# vexor17_add_test(tst_name SOURCES a.cpp ... LIBS lib ...)
function(vexor17_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    # Every test gets the shared kit (stand-in server, connection-warning recorder).
    target_link_libraries(${name} PRIVATE vexor17_common_config Qt5::Test test_support ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0"
        TIMEOUT 300)
endfunction()

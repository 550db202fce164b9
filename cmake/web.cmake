# The browser build (emscripten): what the desktop takes from libraries comes from the browser or from sources
# that build for it, picked by file name (see the rules at the top of CMakeLists.txt).
# Included by CMakeLists.txt when EMSCRIPTEN is set; defines the CZ_LIB_* link sets and cz_web_program().
set(CZ_WEB ON)

# Header-only libraries come from the system's include folder, but only those: the rest of /usr/include is the
# desktop's and must not shadow emscripten's own headers.
set(CZ_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${CZ_WEB_INCLUDE}")
foreach(lib nlohmann stb)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "web build: /usr/include/${lib} is missing (run scripts/setup web)")
  endif()
  file(CREATE_LINK "/usr/include/${lib}" "${CZ_WEB_INCLUDE}/${lib}" SYMBOLIC)
endforeach()
include_directories(SYSTEM "${CZ_WEB_INCLUDE}")

# SSE2 intrinsics become WebAssembly SIMD; exceptions are caught (the JSON reader throws).
add_compile_options(-msimd128 -msse2 -fexceptions)
add_link_options(-fexceptions)

set(CZ_LIB_THREADS "")
set(CZ_LIB_PNG "")
set(CZ_LIB_JSON "")
set(CZ_LIB_VORBIS "")
set(CZ_LIB_TEXT "")
set(CZ_LIB_FETCH "")

# The web program: src/app/main_web.cpp over the game, the browser's front end and every JavaScript library
# found beside the engine's sources; the page, manifest and service worker from web/ next to it.
function(cz_web_program)
  add_executable(crayonzoo "${CMAKE_SOURCE_DIR}/src/app/main_web.cpp")
  target_link_libraries(crayonzoo PRIVATE cz_game cz_app_options cz_engine_web)
  set_target_properties(crayonzoo PROPERTIES SUFFIX ".js")
  file(GLOB_RECURSE js_libs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.js")
  foreach(js ${js_libs})
    # X.pre.js runs before the program (mounting storage, loading fonts); the others are libraries.
    if(js MATCHES "\\.pre\\.js$")
      target_link_options(crayonzoo PRIVATE "SHELL:--pre-js ${js}")
    else()
      target_link_options(crayonzoo PRIVATE "SHELL:--js-library ${js}")
    endif()
    set_property(TARGET crayonzoo APPEND PROPERTY LINK_DEPENDS "${js}")
  endforeach()
  target_link_options(crayonzoo PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
    -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
    -sEXPORTED_RUNTIME_METHODS=FS,FS_createPath,FS_createDataFile,FS_createPreloadedFile,FS_unlink,addRunDependency,removeRunDependency,callMain,ccall
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sMODULARIZE=0 -sENVIRONMENT=web,worker
    -lidbfs.js)
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_link_options(crayonzoo PRIVATE -O2)
  endif()
endfunction()

# The browser build's own checks, run under node: `ctest` in the web build folder (CZ_TESTS=ON).
function(cz_web_tests)
  add_executable(test_web_background "${CMAKE_SOURCE_DIR}/tests/web/background_fibers_test.cpp")
  target_link_libraries(test_web_background PRIVATE cz_engine_runtime)
  set_target_properties(test_web_background PROPERTIES SUFFIX ".js")
  target_link_options(test_web_background PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sENVIRONMENT=node)
  find_program(CZ_NODE node REQUIRED)
  # This emscripten's loader reads the .wasm through node's fetch only without it.
  add_test(NAME web.background_fibers COMMAND "${CZ_NODE}" --no-experimental-fetch $<TARGET_FILE:test_web_background>)
endfunction()

# The browser tests (tests/web, run by node): the helpers' own tests, and the game's page in headless chromium.
# CZ_WEB_DIR is the built page they load (scripts/test builds it first with scripts/web); where it holds no
# page, the page's tests report themselves skipped, by name, in ctest's summary.
find_program(CZ_NODE node)
set(CZ_WEB_DIR "${CMAKE_SOURCE_DIR}/build-web/site" CACHE PATH "Folder of the built web page that the browser tests load")
set(cz_web "${CMAKE_CURRENT_LIST_DIR}")
if(NOT CZ_NODE)
  message(WARNING "node not found: the browser tests are left out (scripts/setup installs it)")
  return()
endif()
add_test(NAME web.helpers COMMAND "${CZ_NODE}" --test "${cz_web}/unit.test.mjs")
foreach(scenario play_and_reload first_start_german)
  add_test(NAME web.${scenario}
           COMMAND "${CZ_NODE}" "${cz_web}/browser_test.mjs" --page "${CZ_WEB_DIR}" --packs "${CZ_PACKS_DIR}"
                   --out "${CMAKE_BINARY_DIR}/test-tmp/web/${scenario}" ${scenario})
  # A browser is a few processes; the driver gives up on its own well before ctest would.
  set_tests_properties(web.${scenario} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 420 PROCESSORS 2 LABELS web)
endforeach()

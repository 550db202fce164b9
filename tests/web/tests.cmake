# The browser tests (tests/web, run by node): the helpers' own tests wherever node is, and the game's page in
# headless chromium when CZ_WEB_DIR names a built page (scripts/test sets it once the web build is there).
find_program(CZ_NODE node)
set(CZ_WEB_DIR "" CACHE PATH "Folder of a built web page to test in headless chromium (empty: no browser tests)")
set(cz_web "${CMAKE_CURRENT_LIST_DIR}")
if(CZ_NODE)
  add_test(NAME web.helpers COMMAND "${CZ_NODE}" --test "${cz_web}/unit.test.mjs")
elseif(CZ_WEB_DIR)
  message(FATAL_ERROR "CZ_WEB_DIR is set but node is missing (scripts/setup installs it)")
else()
  message(WARNING "node not found: the browser tests are left out (scripts/setup installs it)")
endif()

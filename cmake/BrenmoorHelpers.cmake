# Shared build settings: one INTERFACE target every library and executable links.
add_library(brenmoor_options INTERFACE)
target_compile_features(brenmoor_options INTERFACE cxx_std_20)
target_compile_options(brenmoor_options INTERFACE -Wall -Wextra -pedantic)
if(BRENMOOR_WERROR)
  target_compile_options(brenmoor_options INTERFACE -Werror)
endif()
if(BRENMOOR_SANITIZE)
  target_compile_options(brenmoor_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(brenmoor_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(brenmoor_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_USE_QSTRINGBUILDER
  QT_STRICT_ITERATORS)
target_include_directories(brenmoor_options INTERFACE
  ${PROJECT_SOURCE_DIR}/src
  ${PROJECT_BINARY_DIR}/generated)

# Version header from project(VERSION a.b.c.d).
function(brenmoor_generate_version_header)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/BrenmoorVersion.h.in
                 ${PROJECT_BINARY_DIR}/generated/BrenmoorVersion.h @ONLY)
endfunction()

# add_qt_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [TIMEOUT <s>]
#             [SCREEN desktop|laptop])
# Each test gets its own home and XDG data folder, the offscreen platform and a pinned locale.
# The offscreen screen is a desktop's of 1280 x 1024 (the platform's own default is smaller
# than the door window), or a laptop's of 1366 x 768.
function(add_qt_test name)
  cmake_parse_arguments(T "" "TIMEOUT;SCREEN" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SCREEN)
    set(T_SCREEN desktop)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE brenmoor_options Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    BRENMOOR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    BRENMOOR_BINARY_DIR="${PROJECT_BINARY_DIR}"
    BRENMOOR_TEST_CERT_DIR="${PROJECT_BINARY_DIR}/testcerts")
  add_dependencies(${name} testcerts)
  add_test(NAME ${name} COMMAND ${name})
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home-${name})
  # Most suites take a few seconds; one that hangs says so within a minute. The longer suites
  # (the windows driven against the server) give themselves more.
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen-${T_SCREEN}.json;LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=America/Montreal;HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}/run;BRENMOOR_NONINTERACTIVE=1")
  if("sanitize" IN_LIST T_LABELS)
    add_dependencies(sanitize_tests ${name})
  endif()
  file(MAKE_DIRECTORY ${home}/run)
  file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# add_xvfb_picture_test(<test> PICTURE <file> [SCREEN <width>x<height>] [WINDOW_MANAGER]
#                       [TIMEOUT <s>])
# Where Xvfb is installed, runs the picture test <test> again on an X screen (1280 x 1024
# unless SCREEN says otherwise) as <test>Xvfb, writing its picture to <file> in the current
# build folder. With WINDOW_MANAGER it runs under a window manager (openbox) as a volunteer's
# desktop has one, and only where that is installed too. Its time limit is TIMEOUT seconds,
# 30 unless said: such a test takes a few seconds, and one whose window the window manager
# does not frame fails with its message after TWindowFrame's wait of 10 s.
function(add_xvfb_picture_test name)
  cmake_parse_arguments(T "WINDOW_MANAGER" "PICTURE;SCREEN;TIMEOUT" "" ${ARGN})
  if(NOT T_SCREEN)
    set(T_SCREEN 1280x1024)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 30)
  endif()
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    return()
  endif()
  set(command $<TARGET_FILE:${name}>)
  if(T_WINDOW_MANAGER)
    find_program(OPENBOX openbox)
    if(NOT OPENBOX)
      return()
    endif()
    set(command ${PROJECT_SOURCE_DIR}/tests/support/with-window-manager ${command})
  endif()
  set(xhome ${CMAKE_CURRENT_BINARY_DIR}/home-${name}Xvfb)
  file(MAKE_DIRECTORY ${xhome}/run)
  file(CHMOD ${xhome}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  add_test(NAME ${name}Xvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 ${T_SCREEN}x24" ${command})
  set_tests_properties(${name}Xvfb PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=America/Montreal;HOME=${xhome};XDG_DATA_HOME=${xhome}/.local/share;XDG_CONFIG_HOME=${xhome}/.config;XDG_RUNTIME_DIR=${xhome}/run;BRENMOOR_NONINTERACTIVE=1;BRENMOOR_SCREENSHOT=${CMAKE_CURRENT_BINARY_DIR}/${T_PICTURE}")
endfunction()

# brenmoor_add_program(<executable> LIBRARY <library>)
# A program folder: its windows, .ui files and logic classes go into the static <library>
# (over the club core and the widgets kit), and <executable> is main.cpp alone, once there.
function(brenmoor_add_program name)
  cmake_parse_arguments(P "" "LIBRARY" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${P_LIBRARY} STATIC ${sources})
  target_link_libraries(${P_LIBRARY} PUBLIC brenmoor_options clubcore platform_ui Qt6::Widgets)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${name} main.cpp)
    target_link_libraries(${name} PRIVATE brenmoor_options ${P_LIBRARY})
  endif()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(brenmoor_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Tests labelled "sanitize" are also collected under one target, so a sanitizer build
# can build just those (cmake --build <dir> --target sanitize_tests; ctest -L sanitize).
add_custom_target(sanitize_tests)

# Local test certificates, made at build time into <build>/testcerts (never committed):
# ca.pem/ca.key (the trusted local test CA), server.pem/server.key (127.0.0.1, localhost),
# untrusted-ca.pem, untrusted-server.pem/untrusted-server.key (signed by a CA nobody trusts).
set(BRENMOOR_TEST_CERT_DIR ${PROJECT_BINARY_DIR}/testcerts)
add_custom_command(
  OUTPUT ${BRENMOOR_TEST_CERT_DIR}/ca.pem ${BRENMOOR_TEST_CERT_DIR}/server.pem ${BRENMOOR_TEST_CERT_DIR}/server.key
         ${BRENMOOR_TEST_CERT_DIR}/untrusted-server.pem ${BRENMOOR_TEST_CERT_DIR}/untrusted-server.key
  COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/make-test-certs.sh ${BRENMOOR_TEST_CERT_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/make-test-certs.sh
  COMMENT "Making the local test certificates")
add_custom_target(testcerts ALL DEPENDS ${BRENMOOR_TEST_CERT_DIR}/ca.pem)

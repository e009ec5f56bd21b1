# Windows resources of the program files: the icon drawn from the launcher's
# SVG, the version from VERSION and the manifest, compiled by windres from
# packaging/windows/lorvane.rc. lorvane_windows_resources(TARGET DESCRIPTION)
# gives one program file its own file name and description.
get_filename_component(_lorvane_root ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(_lorvane_winres ${CMAKE_CURRENT_BINARY_DIR}/winres)

add_custom_command(OUTPUT ${_lorvane_winres}/lorvane.ico
  COMMAND bash ${_lorvane_root}/scripts/make-windows-icon.sh ${_lorvane_root}/desktop/lorvane.svg
          ${_lorvane_winres}/lorvane.ico
  DEPENDS ${_lorvane_root}/desktop/lorvane.svg ${_lorvane_root}/scripts/make-windows-icon.sh
  COMMENT "Windows icon from desktop/lorvane.svg" VERBATIM)
# One target makes the icon, so programs built side by side never write it at once.
add_custom_target(lorvane_windows_icon DEPENDS ${_lorvane_winres}/lorvane.ico)

function(lorvane_windows_resources target description)
  set(dir ${_lorvane_winres}/${target})
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  # Texts for the .rc, which is UTF-8 (#pragma code_page(65001)).
  file(CONFIGURE OUTPUT ${dir}/resinfo.h CONTENT
"#define LORVANE_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}
#define LORVANE_VERSION_MINOR ${PROJECT_VERSION_MINOR}
#define LORVANE_VERSION_PATCH ${PROJECT_VERSION_PATCH}
#define LORVANE_VERSION_TEXT \"${PROJECT_VERSION}\"
#define LORVANE_PUBLISHER \"知行题苑开发组\"
#define LORVANE_COPYRIGHT \"© 知行题苑开发组\"
#define LORVANE_FILE_DESCRIPTION \"${description}\"
#define LORVANE_INTERNAL_NAME \"${name}\"
#define LORVANE_ORIGINAL_FILENAME \"${name}.exe\"
")
  set(LORVANE_RES_NAME ${name})
  configure_file(${_lorvane_root}/packaging/windows/lorvane.manifest.in ${dir}/lorvane.manifest @ONLY)
  target_sources(${target} PRIVATE ${_lorvane_root}/packaging/windows/lorvane.rc)
  # resinfo.h and the manifest of this program come before the shared icon.
  target_include_directories(${target} PRIVATE ${dir} ${_lorvane_winres})
  add_dependencies(${target} lorvane_windows_icon)
  set_property(SOURCE ${_lorvane_root}/packaging/windows/lorvane.rc APPEND PROPERTY OBJECT_DEPENDS
    ${_lorvane_winres}/lorvane.ico ${_lorvane_root}/VERSION)
endfunction()

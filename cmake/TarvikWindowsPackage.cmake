# The Windows packages of the Windows build: for each shipped release an MSI made by wixl
# (the programs into Program Files\Tarvik\<release>, a Start-menu entry for the window, an
# uninstall entry named after the release with the program's version) and a portable .zip
# of the .exe files, both signed when the environment gives a certificate
# (packaging/windows/make-installer says how).
#
#   cmake --build build-windows --target installer
#       # writes build-windows/<release>_<version>_x64.msi and <release>_<version>_x64.zip
#
# The headless tool <release>-cli is always in; the window <release> is, with its Start-menu
# entry, when the build makes it. The upgrade code and the components' codes are derived
# from the release's name, so every build of a release upgrades the same product and each
# release is a product of its own.

find_program(WIXL wixl)
set(_tarvik_windows_packaging "${PROJECT_SOURCE_DIR}/packaging/windows")
# The namespace of the codes derived from release names (a fixed, random UUID).
set(_tarvik_code_namespace "6f1c3b52-8d0e-4e57-a3c9-2b7d5e41f960")

# The packages' version: the program's, in the three parts Windows Installer compares.
function(tarvik_msi_version out_var)
  set(patch 0)
  if(PROJECT_VERSION_PATCH)
    set(patch "${PROJECT_VERSION_PATCH}")
  endif()
  set(${out_var} "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${patch}" PARENT_SCOPE)
endfunction()

function(_tarvik_code name out_var)
  string(UUID code NAMESPACE "${_tarvik_code_namespace}" NAME "${name}" TYPE SHA1 UPPER)
  set(${out_var} "${code}" PARENT_SCOPE)
endfunction()

function(_tarvik_windows_installer release identity)
  if(identity)
    set(TITLE "Tarvik ${identity}")
  else()
    set(TITLE "Tarvik ${release}")
  endif()
  set(RELEASE "${release}")
  tarvik_msi_version(MSI_VERSION)
  string(REGEX MATCH "[0-9]+$" patch "${MSI_VERSION}")
  math(EXPR next "${patch} + 1")
  string(REGEX REPLACE "[0-9]+$" "${next}" MSI_NEXT_VERSION "${MSI_VERSION}")
  _tarvik_code("${release}" UPGRADE_CODE)
  _tarvik_code("${release}/tool" TOOL_GUID)

  set(out "${PROJECT_BINARY_DIR}/${release}.installer")
  set(STAGE "${out}/stage")
  set(programs "$<TARGET_FILE:${release}-cli>")
  set(WINDOW_ICON "")
  set(WINDOW_COMPONENT "")
  set(WINDOW_REF "")
  if(TARGET ${release})
    _tarvik_code("${release}/window" window_guid)
    list(APPEND programs "$<TARGET_FILE:${release}>")
    set(WINDOW_ICON
"    <Icon Id=\"window.exe\" SourceFile=\"stage/${release}.exe\"/>
    <Property Id=\"ARPPRODUCTICON\" Value=\"window.exe\"/>")
    set(WINDOW_COMPONENT
"            <Component Id=\"Window\" Guid=\"${window_guid}\" Win64=\"yes\">
              <File Id=\"WindowExe\" Name=\"${release}.exe\" Source=\"stage/${release}.exe\" KeyPath=\"yes\"/>
              <Shortcut Id=\"StartMenuEntry\" Directory=\"ProgramMenuFolder\" Name=\"${TITLE}\"
                        Description=\"Update the firmware of a device\" Target=\"[#WindowExe]\"
                        WorkingDirectory=\"INSTALLDIR\"/>
            </Component>")
    set(WINDOW_REF "      <ComponentRef Id=\"Window\"/>")
  endif()
  configure_file("${_tarvik_windows_packaging}/installer.wxs.in" "${out}/installer.wxs" @ONLY)

  set(base "${PROJECT_BINARY_DIR}/${release}_${PROJECT_VERSION}_x64")
  # Always run: signing depends on the environment of the build, not on files.
  add_custom_target(${release}_installer
    COMMAND "${_tarvik_windows_packaging}/make-installer" "${out}/installer.wxs" "${STAGE}"
            "${base}.msi" "${base}.zip" "${TITLE}" ${programs}
    DEPENDS ${release}-cli $<TARGET_NAME_IF_EXISTS:${release}>
    COMMENT "Windows packages of ${release}"
    VERBATIM)
  add_dependencies(installer ${release}_installer)
endfunction()

# After every release: one target for the packages of all shipped releases.
function(tarvik_windows_installers)
  get_property(releases GLOBAL PROPERTY TARVIK_SHIPPED_RELEASES)
  if(NOT releases)
    return()
  endif()
  if(NOT WIXL)
    message(STATUS "wixl not found: no target installer (tools/install-deps installs it)")
    return()
  endif()
  add_custom_target(installer)
  foreach(release IN LISTS releases)
    get_property(identity GLOBAL PROPERTY TARVIK_RELEASE_IDENTITY_${release})
    _tarvik_windows_installer(${release} "${identity}")
  endforeach()
endfunction()

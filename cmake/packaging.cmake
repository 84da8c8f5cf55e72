# Installing, and the packages: a Debian package, or a zip of a Windows build.
# Included from the top of the tree: relative paths are from there.
include(GNUInstallDirs)
set(POLYTAG_CONTACT "The polytag developers <polytag@example.org>")
set(generated ${CMAKE_CURRENT_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${generated})
# Files made from docs/ when the tree is configured; editing them configures again.
set(programs polytag polytag-filter)
if(TARGET polytag-lsp)
  list(APPEND programs polytag-lsp)
endif()
set(manuals ${programs})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             docs/polytag.1 docs/polytag-filter.1 docs/polytag-lsp.1 docs/changelog
             docs/README.txt LICENSE)

# The page that runs the converter in a browser, when `make web` has built it.
set(POLYTAG_WEB_PAGE "${CMAKE_BINARY_DIR}/web/polytag.html" CACHE FILEPATH
    "The page that make web builds, installed and packaged when it is there")
install(CODE "if(NOT EXISTS \"${POLYTAG_WEB_PAGE}\")
  message(STATUS \"The browser page was not built (make web): it is left out.\")
endif()")

# A copy of a text file with CR-LF line ends, for Windows users' editors.
function(polytag_crlf source target)
  file(READ ${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${target} "${text}")
endfunction()

if(WIN32)
  # A Windows user gets everything at the top of the zip, as text and HTML.
  install(TARGETS ${programs} RUNTIME DESTINATION .)
  polytag_crlf(docs/README.txt ${generated}/README.txt)
  polytag_crlf(LICENSE ${generated}/LICENSE.txt)
  install(FILES ${generated}/README.txt ${generated}/LICENSE.txt docs/notation.html DESTINATION .)
  install(FILES ${POLYTAG_WEB_PAGE} DESTINATION . OPTIONAL)
  find_program(MANDOC mandoc)
  if(MANDOC)
    # The manuals as a Windows user reads them: where things are in the zip.
    foreach(manual ${manuals})
      file(READ docs/${manual}.1 page)
      string(REPLACE "\n.nr windows 0\n" "\n.nr windows 1\n" page "${page}")
      file(WRITE ${generated}/${manual}.1 "${page}")
      execute_process(COMMAND ${MANDOC} -Thtml -Ostyle=none ${generated}/${manual}.1
                      OUTPUT_FILE ${generated}/${manual}.1.html)
      install(FILES ${generated}/${manual}.1.html DESTINATION .)
    endforeach()
  else()
    message(WARNING "No mandoc: the Windows zip is made without the manual in HTML.")
  endif()
else()
  install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/notation.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${POLYTAG_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
  install(FILES docs/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES docs/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME polytag)
  # Debian keeps manual pages and changelogs compressed, without a timestamp.
  find_program(GZIP gzip)
  if(GZIP)
    foreach(doc ${manuals} changelog)
      if(NOT doc STREQUAL changelog)
        set(doc ${doc}.1)
      endif()
      execute_process(COMMAND ${GZIP} -9n -c docs/${doc}
                      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                      OUTPUT_FILE ${generated}/${doc}.gz)
    endforeach()
    list(TRANSFORM manuals APPEND .1.gz OUTPUT_VARIABLE compressed)
    list(TRANSFORM compressed PREPEND ${generated}/)
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    list(TRANSFORM manuals APPEND .1 OUTPUT_VARIABLE pages)
    list(TRANSFORM pages PREPEND docs/)
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES docs/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endif()

set(CPACK_PACKAGE_NAME polytag)
set(CPACK_PACKAGE_VENDOR "The polytag developers")
set(CPACK_PACKAGE_CONTACT "${POLYTAG_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${POLYTAG_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "writes ancient Greek typed in Latin letters as HTML character references")
set(CPACK_PACKAGE_DESCRIPTION "polytag converts HTML pages in which ancient Greek is typed
in a Latin transliteration between $ signs into pages with every Greek
letter, accented letter and sign as an HTML character reference.
polytag-filter does the same as a filter for pipelines and editors, writes
UTF-8 or NFC if asked, and checks pages for typing slips; polytag-lsp
is that check as a language server, for editors, with quick fixes and
the Greek on hover. All are free software under the MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)

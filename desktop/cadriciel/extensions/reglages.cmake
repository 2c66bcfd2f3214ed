# Build settings of the self-update and the URL opener. The release feed and the release
# download page live on the project's source repository, branch "versions".
set(TARVANE_DEPOT "https://code.tarvane.fr/tarvane/tarvane"
    CACHE STRING "Address of the project's source repository on its forge")
set(TARVANE_FLUX_MAJ "${TARVANE_DEPOT}/raw/branch/versions/latest.json"
    CACHE STRING "Release feed read by the self-update")
set(TARVANE_PAGE_VERSIONS "${TARVANE_DEPOT}/src/branch/versions"
    CACHE STRING "Release download page, the one address the page may open")
set(TARVANE_CLE_MAJ "${CMAKE_CURRENT_LIST_DIR}/../../shell/cles/tarvane-maj.pub"
    CACHE FILEPATH "minisign public key that verifies the release packages")

if(NOT TARVANE_FLUX_MAJ MATCHES "^https://[^/]+/.+/raw/branch/versions/latest\\.json$")
  message(FATAL_ERROR "TARVANE_FLUX_MAJ must be an https address ending in /raw/branch/versions/latest.json")
endif()
if(NOT TARVANE_PAGE_VERSIONS MATCHES "^https://[^/]+/.+/src/branch/versions$")
  message(FATAL_ERROR "TARVANE_PAGE_VERSIONS must be an https address ending in /src/branch/versions")
endif()

# The running version the self-update compares the feed with.
if(DEFINED TARVANE_VERSION)
  set(TARVANE_VERSION_PROGRAMME ${TARVANE_VERSION})
else()
  set(TARVANE_VERSION_PROGRAMME ${PROJECT_VERSION})
endif()

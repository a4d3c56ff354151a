# Installed-edition detection: the decision over the machine registry, and the registry
# backend of the platform (Windows itself, or the Wine prefix's machine hive on Linux).
target_sources(famenu_core PRIVATE edition_installed.cpp)
if(WIN32)
  target_sources(famenu_core PRIVATE registry_win32.cpp)
  target_link_libraries(famenu_core PRIVATE advapi32)
else()
  target_sources(famenu_core PRIVATE registry_wine.cpp wine_registry_file.cpp wine_code_page.cpp)
endif()

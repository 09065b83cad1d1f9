#include "BkServerType.h"

#include <cstring>

const char* const g_serverTypeNames[10] = {
    "Unknown",  "Client",  "Realmkeep",          "Actorkeep", "Vaultkeep",
    "Zonekeep", "Machine", "ConsolekeepLogkeep", "Gatekeep",  "",
};

int GetServerTypeByName(const char* name) {
  if (!name) {
    return 0;
  }
  // The empty last slot is never compared.
  for (int type = 0; type < 9; ++type) {
    if (std::strncmp(name, g_serverTypeNames[type], 100) == 0) {
      return type;
    }
  }
  return 0;
}

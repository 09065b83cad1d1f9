#pragma once

// The process types of the server cluster, indexed by server-type number. Peers rely on the
// numbers; slot 9 has no name.
extern const char* const g_serverTypeNames[10];

// The number whose name equals name exactly (case-sensitive), or 0 ("Unknown") for any other name.
int GetServerTypeByName(const char* name);

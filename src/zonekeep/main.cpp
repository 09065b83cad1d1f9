/*
 * Runs one region server, deleted while the socket initializer still lives.
 */
#include "BkNetUtils.h"
#include "RegionServer.h"

int main(int argc, char** argv) {
  BkSocketInitializer network;
  RegionServer* server = new RegionServer(argc, argv);
  const bool ran = server->Run();
  delete server;
  return ran ? 0 : 1;
}

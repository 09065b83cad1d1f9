# The load tool's code as a library, shared by the zkload program and its tests (which are
# configured before bench/ and also when the benchmarks are off).
if(NOT TARGET zkload_core)
  find_package(Threads REQUIRED)
  set(zkload_dir ${CMAKE_CURRENT_LIST_DIR})
  add_library(zkload_core STATIC
    ${zkload_dir}/Crowd.cpp
    ${zkload_dir}/CrowdClient.cpp
    ${zkload_dir}/CrowdRegistry.cpp
    ${zkload_dir}/CrowdRun.cpp
    ${zkload_dir}/CrowdWorker.cpp
    ${zkload_dir}/DescriptorLimit.cpp
    ${zkload_dir}/EchoTracker.cpp
    ${zkload_dir}/FarPlayer.cpp
    ${zkload_dir}/FloodClient.cpp
    ${zkload_dir}/IntervalCollector.cpp
    ${zkload_dir}/LatencyHistogram.cpp
    ${zkload_dir}/LoadClient.cpp
    ${zkload_dir}/LoadMessages.cpp
    ${zkload_dir}/LoadOptions.cpp
    ${zkload_dir}/LoadRandom.cpp
    ${zkload_dir}/LoadReport.cpp
    ${zkload_dir}/LoadRun.cpp
    ${zkload_dir}/LoadStats.cpp
    ${zkload_dir}/LoadThread.cpp
    ${zkload_dir}/LoadWorker.cpp
    ${zkload_dir}/RandomWalk.cpp
  )
  target_include_directories(zkload_core PUBLIC ${zkload_dir})
  target_link_libraries(zkload_core PUBLIC bkprotocol bkbase BkNetwork_D Threads::Threads)
endif()

add_executable(edit_bench ${CMAKE_CURRENT_LIST_DIR}/edit_highlight_pick.cpp)
target_link_libraries(edit_bench PRIVATE kerflow_edit benchmark::benchmark_main)

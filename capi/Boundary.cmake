# lumo_c_common: the parts of the C interface's boundary that need no manager
# (statuses and their texts, the failure's detail, texts, lists, records, the
# call gate and the event tables), compiled once for the two libraries that
# export the C interface: lumo_media_c in process, lumo_media_remote through the
# broker. Objects, so that each library takes in all of them, lumo_status_text
# and lumo_last_error_detail among them; each library's export map (or, on
# Windows, the export macro of capi/lumo_media_c.h) decides what leaves it.
add_library(lumo_c_common OBJECT
            ${PROJECT_SOURCE_DIR}/events/internal/AsymmetricBarrier.cpp
            ${PROJECT_SOURCE_DIR}/events/internal/ThreadRecord.cpp
            ${PROJECT_SOURCE_DIR}/capi/CallGate.cpp
            ${PROJECT_SOURCE_DIR}/capi/ErrorDetail.cpp
            ${PROJECT_SOURCE_DIR}/capi/ListenerCalls.cpp
            ${PROJECT_SOURCE_DIR}/capi/Lists.cpp
            ${PROJECT_SOURCE_DIR}/capi/Records.cpp
            ${PROJECT_SOURCE_DIR}/capi/StatusText.cpp
            ${PROJECT_SOURCE_DIR}/capi/TableListener.cpp
            ${PROJECT_SOURCE_DIR}/capi/Texts.cpp)
target_include_directories(lumo_c_common PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                                $<BUILD_INTERFACE:${LUMO_GENERATED_DIR}>)
target_compile_definitions(lumo_c_common PRIVATE LUMO_MEDIA_C_BUILD)
target_link_libraries(lumo_c_common PUBLIC Threads::Threads)
if(NOT WIN32)
  # Built into libraries that see the manager's and the listener's headers only.
  target_compile_options(lumo_c_common PRIVATE -fno-sanitize=vptr)
endif()
lumo_warnings(lumo_c_common)

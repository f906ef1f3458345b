# Outside libraries of the data service: HTTP through libcurl, replies through
# nlohmann/json, the local stores through SQLite.
set(KUV_DATASERVICE_PRIVATE_DEPS deps::curl deps::json deps::sqlite)
# nlohmann's forward declarations appear in a few public headers.
set(KUV_DATASERVICE_DEPS deps::json)

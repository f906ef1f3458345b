# Warnings are errors in our own code; third-party headers come in as SYSTEM includes.
add_library(kuv_warnings INTERFACE)
target_compile_options(kuv_warnings INTERFACE -Wall -Wextra -Werror)

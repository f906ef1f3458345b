# Layout-file properties of the base screens' own views read JSON.
set(KUV_SCREENS_PRIVATE_DEPS deps::json)

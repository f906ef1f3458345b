# The receipt check reads its reply envelope through nlohmann/json.
set(KUV_RECHARGE_PRIVATE_DEPS deps::json)

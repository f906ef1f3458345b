-- Seed of the init configuration store, shipped in the application package and copied
-- to Library/UserInfo/DBCache/db_initconf on the first start. Rebuild the binary with:
--   rm -f resources/db_initconf && sqlite3 resources/db_initconf < resources/db_initconf.sql
-- The six later columns (plat_*_login_app, requestSongGiftId, defaultEnterRechargeViewType,
-- isRecommendApp) are added by the client's migration.
CREATE TABLE InitConfigTable (
  kuvkuv text PRIMARY KEY,
  base_url text,
  room_message_url text,
  ios_pay_url text,
  about_website text,
  about_email text,
  about_tel text,
  about_business text,
  about_qq text,
  about_weibo text,
  plat_pre_url text,
  plat_success_url text,
  plat_fail_url text,
  plat_name_qq text,
  plat_tid_qq text,
  plat_name_sina text,
  plat_tid_sina text,
  plat_name_ren text,
  plat_tid_ren text,
  showmobilereg text,
  regcode text,
  web_ver text,
  web_down_url text,
  web_params text,
  reservetion1 text
);
-- The key row; with no base URL stored the client uses its built-in one until the
-- first init answer.
INSERT INTO InitConfigTable (kuvkuv, showmobilereg) VALUES ('kuvkuv', '0');

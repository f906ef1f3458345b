#pragma once

// The notifications the account screens post (no payload), and the texts the registration pages
// share.

// After an account login: the lottery screen runs its lottery init again (type 101).
inline constexpr char LoginSuccessFromDrawView[] = "LoginSuccessFromDrawView";
// From the registration success screen's enter control (lottery init type 102).
inline constexpr char RegisterSuccessFromDrawPrizeView[] = "RegisterSuccessFromDrawPrizeView";

// A nickname was changed: the personal centre and the personal information page show the current
// user's new name at once.
inline constexpr char UserModifyNickNameSuccessNotification[] = "UserModifyNickNameSuccessNotification";
// The coin or bean balance was read again or changed (an exchange): displays of the coin balance
// ask for it again.
inline constexpr char onReceivedUserWealthChangedNotification[] = "onReceivedUserWealthChangedNotification";

namespace accounttexts {
inline constexpr char kRegisterTips[] = "请保存好您的KuvKuv号，遗失后无法登录。";
inline constexpr char kNoNetwork[] = "客官抱歉,网络加载失败,请检查您的网络设置...";
inline constexpr char kBadPassword[] = "请输入正确格式的密码";
inline constexpr char kTermsNotAgreed[] = "请先同意KuvKuv服务条款";
inline constexpr char kRegisterFailed[] = "注册失败,请重试";
inline constexpr char kRequestFailed[] = "请求失败,请稍候重试";
inline constexpr char kAlertTitle[] = "温馨提示";
inline constexpr char kMustAgreeTerms[] = "亲，须同意KuvKuv服务条款才能注册";
// Field pictures while editing and otherwise.
inline constexpr char kInputHighlight[] = "personal_register_inputbghighlight";
inline constexpr char kInputNormal[] = "personal_register_inputbgnormal";
inline constexpr char kCodeHighlight[] = "personal_verifycode_highlight";
inline constexpr char kCodeNormal[] = "personal_verifycode_normal";
inline constexpr char kCheckboxSelect[] = "personal_checkbox_select";
inline constexpr char kCheckboxNormal[] = "personal_checkbox_nomal";
}  // namespace accounttexts

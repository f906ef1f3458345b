/*
 * Offers static calls that each build one account request, send it and return the number the send
 * gives back. Outcomes are passed to the success or failure handler supplied with the target.
 * Init, the logins, the registrations and the profile request also update shared user state from
 * their replies, while the wealth, exchange and list calls only fill the result list.
 */
#pragma once

#include "dataservice/CatalogueArea.h"

// The account and init requests: init, logins, the profile and wealth, follows lists, registration.
class UserCenterRequests : public CatalogueArea {
 public:
  // Also decides between user and guest: a reply without a login removes the stored tokens. A
  // reply with an invalid guest identity arrives at failSEL with return code -1000.
  static int32_t sendInitRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  // `tokenExpireDate` in seconds since 1970.
  static int32_t sendThirdPlatUserLoginRequestWithOpenId(const std::string& openId, const std::string& accessToken,
                                                         double tokenExpireDate, const std::string& thirdPlatType,
                                                         const std::string& oemId, const StringDict& userInfo,
                                                         Target target, ResponseHandler successSEL,
                                                         ResponseHandler failSEL);
  static int32_t sendUserLoginRequestWithCurrentMeck(const std::string& meck, Target target, ResponseHandler successSEL,
                                                     ResponseHandler failSEL);
  // The account is sent as "kuvkuv_id".
  static int32_t sendUserLoginRequestWithId(const std::string& account, const std::string& password, Target target,
                                            ResponseHandler successSEL, ResponseHandler failSEL);
  // Refreshes the current user item in place; the result list stays empty.
  static int32_t sendUserInfoRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL,
                                               bool isReadLocalCache);
  // Success does not update the locally held name.
  static int32_t sendUserNickRequestWithNickName(const std::string& nickName, Target target, ResponseHandler successSEL,
                                                 ResponseHandler failSEL);
  // Yields one WealthItem.
  static int32_t getUserWealthRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  // Yields one text, the "coins" value of the reply. The count is passed on as given, without a
  // range check.
  static int32_t exchangeKUVCoinRequestWithExchangeNumber(const std::string& count, Target target,
                                                          ResponseHandler successSEL, ResponseHandler failSEL);
  // Yields shared UserItem objects. Pass std::nullopt to leave the page size out of the request.
  static int32_t sendAttentionAnchorListRequestWithPage(const std::string& page,
                                                        const std::optional<std::string>& pageSize, Target target,
                                                        ResponseHandler successSEL, ResponseHandler failSEL,
                                                        bool isReadLocalCache);
  // Takes a complete URL, not a catalogue path, and yields IndexAnchorItem values.
  static int32_t sendAttentionAnchorListRequestWithUrl(const std::string& url, Target target,
                                                       ResponseHandler successSEL, ResponseHandler failSEL,
                                                       bool isReadLocalCache);
  // `userId` is sent as "kuvkuv_id" and `userIDS` as one text under "kuvkuv_ids"; the call does
  // not split or check it.
  static int32_t sendUserInfoAndRelationRequestWithUserId(const std::string& userId, const std::string& userIDS,
                                                          Target target, ResponseHandler successSEL,
                                                          ResponseHandler failSEL);
  // A missing nickname is sent as empty text. Success stores the new login.
  static int32_t userRegisterRequestWithUserName(const std::string& userName,
                                                 const std::optional<std::string>& nickName,
                                                 const std::string& passWord, const std::string& webVerifvCode,
                                                 const std::string& headerCode, Target target,
                                                 ResponseHandler successSEL, ResponseHandler failSEL);
  // Has no result value: the handlers learn only whether the request succeeded.
  static int32_t userGetVerCodeRequestWithPhoneNumber(const std::string& phone, const std::string& inputcode,
                                                      const std::string& verifyCode, Target target,
                                                      ResponseHandler successSEL, ResponseHandler failSEL);
  // Success stores the login, as the registration by user name does.
  static int32_t userRegisterRequestWithPhoneNumber(const std::string& phone, const std::string& passWord,
                                                    const std::string& verifvCode, Target target,
                                                    ResponseHandler successSEL, ResponseHandler failSEL);
};

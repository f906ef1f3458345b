#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class ExchangeWealthView;

// What the exchange panel tells its dialog. Held weakly; both do nothing by default.
class ExchangeWealthXibViewDelegate {
 public:
  virtual ~ExchangeWealthXibViewDelegate() = default;
  virtual void exchangeKuvCoinswithTextFieldNumber(const std::string& /*text*/) {}
  virtual void cancelExchangeKuvCoins() {}
};

// The panel of the bean exchange: the bean balance, the amount field (digits, one point, two
// decimals, one character deleted at a time) and the confirm and cancel buttons. Its views come
// from the layout "ExchangeWealthView". Main thread only.
class ExchangeWealthView : public platform::ui::View, public platform::ui::TextFieldDelegate {
 public:
  static constexpr char kLayoutName[] = "ExchangeWealthView";

  // Null (and the reason logged) when the layout cannot be loaded.
  static std::shared_ptr<ExchangeWealthView> showeExchangeWealthViewWithXib();

  class Key {
    friend class ExchangeWealthView;
    Key() = default;
  };
  explicit ExchangeWealthView(Key) {}
  std::string className() const override { return "ExchangeWealthView"; }

  void setDelegate(std::weak_ptr<ExchangeWealthXibViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void setKuvCurrencyTotalNumber(const std::string& text);

  void onClickExchangeKuvCoins();
  void onClickCancelExchangeKuvCoins();

  bool textFieldShouldChangeCharactersInRange(platform::ui::TextField& field, platform::ui::Utf16Range range,
                                              std::string_view replacement) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  std::shared_ptr<platform::ui::ImageView> bgImageView;
  std::shared_ptr<platform::ui::TextField> exchangeTextField;
  std::shared_ptr<platform::ui::Label> totalCurrencyNumber;
  std::shared_ptr<platform::ui::Button> cancelExchangeBtn;
  std::shared_ptr<platform::ui::Button> ensureExchangeBtn;

 private:
  std::weak_ptr<ExchangeWealthXibViewDelegate> delegate_;
};

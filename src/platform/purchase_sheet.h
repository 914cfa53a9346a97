// The store's purchase sheet: the product, its price and Buy / Cancel, drawn
// above every screen (scenes/purchase_sheet) while a purchase waits for the
// player. The texts come from the caller, so the sheet speaks the game's
// language. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace Platform {

class Node;

struct PurchaseSheetContent {
    std::string heading;
    std::string item;       // what is bought ("x1,000")
    std::string iconSprite; // resource path of the item's picture; empty: none
    std::string price;      // "USD 1.99"
    std::string note;       // the payment mode
    std::string buy;
    std::string cancel;
};

class PurchaseSheet {
public:
    // Shows the sheet; exactly one of onBuy and onCancel runs, once.
    void Show(const PurchaseSheetContent& content, std::function<void()> onBuy, std::function<void()> onCancel);
    // While the purchase is sent: the buttons take no press.
    void SetBusy(bool busy);
    void Hide();
    bool IsShown() const;

private:
    Node* Build();
    void Choose(bool buy);

    Node* root_ = nullptr;
    std::function<void()> onBuy_;
    std::function<void()> onCancel_;
};

} // namespace Platform

/*
 * Builds the sheet from its scene file on first use, then keeps the node and refills it for each
 * purchase. Show stores the two callbacks, and a button press goes through Choose, which runs the
 * matching one and forgets both. A choice does not close the sheet: it stays up, so the caller can
 * call SetBusy while the purchase is sent and Hide when it is over.
 */
#include "platform/purchase_sheet.h"

#include "platform/button.h"
#include "platform/image.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/text.h"

namespace Platform {
namespace {

// A missing node or one without a Text is passed over, so a scene may leave out a label.
void SetText(Node* root, const char* name, const std::string& text) {
    if (Node* node = root->FindDescendant(name)) {
        if (Text* label = node->GetComponent<Text>()) label->SetText(text);
    }
}

Button* ButtonOf(Node* root, const char* name) {
    Node* node = root->FindDescendant(name);
    return node ? node->GetComponent<Button>() : nullptr;
}

} // namespace

Node* PurchaseSheet::Build() {
    // A scene reset (tests) takes the sheet with it.
    if (root_ && Scene::Root().Find("PurchaseSheet") == root_) return root_;
    const std::unique_ptr<SceneFile> file = SceneFile::Load("scenes/purchase_sheet");
    root_ = file ? file->Instantiate(Scene::Root()) : nullptr;
    if (!root_) {
        Debug::LogError("CRITICAL_ERROR The purchase sheet (scenes/purchase_sheet) cannot be built");
        return nullptr;
    }
    // Added only when the sheet is newly built; adding them on each Show would run Choose several
    // times per press. The listeners hold this, so the PurchaseSheet must outlive its buttons.
    if (Button* buy = ButtonOf(root_, "StoreBuy")) buy->onClick.AddListener([this] { Choose(true); });
    if (Button* cancel = ButtonOf(root_, "StoreCancel")) cancel->onClick.AddListener([this] { Choose(false); });
    return root_;
}

void PurchaseSheet::Show(const PurchaseSheetContent& content, std::function<void()> onBuy,
                         std::function<void()> onCancel) {
    Node* root = Build();
    if (!root) {
        // Without a sheet nobody can choose, so the purchase counts as cancelled, and onCancel
        // runs before Show returns.
        if (onCancel) onCancel();
        return;
    }
    onBuy_ = std::move(onBuy);
    onCancel_ = std::move(onCancel);
    SetText(root, "m_Heading", content.heading);
    SetText(root, "m_Item", content.item);
    SetText(root, "m_Price", content.price);
    SetText(root, "m_Note", content.note);
    SetText(root, "m_BuyLabel", content.buy);
    SetText(root, "m_CancelLabel", content.cancel);
    if (Node* icon = root->FindDescendant("m_Icon")) {
        // The node is reused, so without this an item with no picture would show the previous
        // item's.
        icon->SetActive(!content.iconSprite.empty());
        if (Image* image = icon->GetComponent<Image>(); image && !content.iconSprite.empty()) {
            image->SetSpritePath(content.iconSprite);
        }
    }
    // The previous purchase may have left the buttons disabled.
    SetBusy(false);
    // Above every screen and popup, the loading overlay included.
    root->SetSiblingIndex(static_cast<int>(Scene::Root().children().size()) - 1);
    root->SetActive(true);
}

void PurchaseSheet::SetBusy(bool busy) {
    if (!root_) return;
    for (const char* name : {"StoreBuy", "StoreCancel"}) {
        if (Button* button = ButtonOf(root_, name)) button->SetInteractable(!busy);
    }
}

void PurchaseSheet::Hide() {
    if (root_) root_->SetActive(false);
    onBuy_ = nullptr;
    onCancel_ = nullptr;
}

bool PurchaseSheet::IsShown() const { return root_ && root_->activeSelf(); }

void PurchaseSheet::Choose(bool buy) {
    // The callback is moved out and both members are cleared before it runs. A second press then
    // finds nothing to call, and a callback that calls Show again does not have its new callbacks
    // wiped afterwards.
    std::function<void()> chosen = buy ? std::move(onBuy_) : std::move(onCancel_);
    onBuy_ = nullptr;
    onCancel_ = nullptr;
    if (chosen) chosen();
}

} // namespace Platform

#pragma once

// Registers the base screens' own view classes as layout-file kinds ("WaitingAnimationView",
// "QVLoadingView", "PageControl", "QVAttributedLabel", "KuvSegmentButton", the remote picture
// "AsyncImageView") with the properties they take. Idempotent; base screens call it before
// loading a layout, the app at start-up. Main thread only.
void registerScreenViewKinds();

/*
 * Keeps the one GuidePages instance, built on the first shared() call.
 */
#include "screens/GuidePages.h"

GuidePages& GuidePages::shared() {
  static GuidePages pages;
  return pages;
}

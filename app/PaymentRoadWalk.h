#pragma once

#include <vector>

#include "Walk.h"

// The two payment roads as a user meets them. Which road an account's recharge buttons take comes
// with the init answer of a start, for the account the start remembers: on the loopback service
// demo account 880002 pays through the payment-mode chooser, every other account (the walk's new
// one among them) through the store's coin list.
//
// The main walk's: the personal centre's recharge button of the walk's account opens the coin
// list (the store road); at the walk's end demo account 880002 logs in, so the next start on the
// sandbox is a start as 880002.
void addStoreRoadStop(std::vector<WalkStop>& stops);
void addChooserAccountLoginStops(std::vector<WalkStop>& stops);

// The chooser road (--chooser-road), for a start as 880002: the personal centre's recharge button
// opens the chooser; the wallet's amounts (the first paid), the phone cards' operators and the web
// payment follow; then 880002 logs out, leaving the sandbox to a guest as the main walk begins.
std::vector<WalkStop> chooserRoadStops();

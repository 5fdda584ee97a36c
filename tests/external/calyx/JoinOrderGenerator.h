#pragma once

// Seeded orders of joins, leaves, sessions and room controls for the bridge
// (letters as in the order table), and the shrinking of a failing one.

#include <cstdint>
#include <functional>
#include <string>

namespace calyxtest {

// An order of 3 to 12 steps that the same seed always gives; `groups` when
// the back end has group rooms (else no step refuses a group's enter).
std::string generateOrder(uint64_t seed, bool groups);
// Whether a runner can take the order: waits for answers only while the
// rooms give them, lets go only what it held, joins the temporary group only
// when out of it, joins the other room only when out of the room (or in the
// other room already), kicks off once a session, drops held answers only when
// the joins they answer are over.
bool runnableOrder(const std::string &order);
// The shortest order found by taking steps out of a failing one (one, then
// two neighbours at a time) while it still fails.
std::string shrinkOrder(const std::string &order, const std::function<bool(const std::string &)> &fails);

} // namespace calyxtest

#include "JoinOrderGenerator.h"

#include "JoinOrderModel.h"

#include <random>

namespace calyxtest {

namespace {

struct Weighted
{
    char step;
    int weight;
};

// Joins and leaves of the room (its own, seldom the other) most often, the group's and the temporary
// group's less, a new session and a kick-off rarely (a login takes a second,
// a kick-off a message through the broker); answers never given whenever
// the order allows them (seldom).
constexpr Weighted kSteps[] = {{'J', 16}, {'A', 6}, {'L', 12}, {'G', 8}, {'g', 5}, {'T', 5},
                               {'t', 5},  {'H', 8}, {'R', 6},  {'X', 5}, {'Y', 3}, {'W', 10},
                               {'E', 4},  {'B', 2}, {'O', 1},  {'K', 1}, {'N', 6}};

bool allowed(char step, const JoinOrderModel &model, bool groups)
{
    switch (step) {
    case 'W':
    case 'H':
        return !model.held();
    case 'R':
    case 'E':
        return model.held();
    case 'N':
        return model.held() && model.heldAnswersEnded();
    case 'J':
    case 'A':
        // A switch to the other room leaves the room first.
        return model.last(JoinOrderModel::Room) != JoinOrderModel::Last::In || model.otherRoom() == (step == 'A');
    case 'K':
        return !model.kicked();
    case 'T':
        return !model.tempJoined();
    case 'Y':
        return groups;
    default:
        return true;
    }
}

} // namespace

std::string generateOrder(uint64_t seed, bool groups)
{
    std::mt19937_64 random(seed);
    int total = 0;
    for (const Weighted &w : kSteps)
        total += w.weight;
    const int length = 3 + static_cast<int>(random() % 10);
    JoinOrderModel model(true);
    std::string order;
    while (static_cast<int>(order.size()) < length) {
        int pick = static_cast<int>(random() % total);
        char step = kSteps[0].step;
        for (const Weighted &w : kSteps) {
            if (pick < w.weight) {
                step = w.step;
                break;
            }
            pick -= w.weight;
        }
        if (!allowed(step, model, groups))
            continue;
        model.step(step);
        order += step;
    }
    return order;
}

bool runnableOrder(const std::string &order)
{
    JoinOrderModel model(true);
    for (char step : order) {
        if (!allowed(step, model, true))
            return false;
        model.step(step);
    }
    return true;
}

std::string shrinkOrder(const std::string &order, const std::function<bool(const std::string &)> &fails)
{
    std::string shortest = order;
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (size_t width = 1; width <= 2 && !shorter; ++width) {
            for (size_t at = 0; at + width <= shortest.size() && !shorter; ++at) {
                std::string candidate = shortest;
                candidate.erase(at, width);
                if (!candidate.empty() && runnableOrder(candidate) && fails(candidate)) {
                    shortest = candidate;
                    shorter = true;
                }
            }
        }
    }
    return shortest;
}

} // namespace calyxtest

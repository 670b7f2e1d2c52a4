#pragma once

#include <functional>
#include <utility>

namespace velun {

// A holder of one state value whose changes the container passes on to the cells and
// listeners that watch it.
template <class S>
class StateNotifier {
public:
    using State = S;
    virtual ~StateNotifier() = default;
    const S& state() const { return state_; }

    // Set by the container; called after every change of the state.
    void setChangeCallback(std::function<void()> cb) { onChange_ = std::move(cb); }

protected:
    explicit StateNotifier(S initial) : state_(std::move(initial)) {}
    void setState(S s)
    {
        state_ = std::move(s);
        if (onChange_)
            onChange_();
    }

private:
    S state_;
    std::function<void()> onChange_;
};

// A state holder anyone may set: for small screen-independent values (a search text, a filter).
template <class S>
class StateController : public StateNotifier<S> {
public:
    explicit StateController(S initial) : StateNotifier<S>(std::move(initial)) {}
    void set(S s) { this->setState(std::move(s)); }
};

} // namespace velun

#pragma once

#include <initializer_list>
#include <type_traits>
#include <vector>

namespace nh {

// A finite-state machine over an enumeration whose states are bound to member functions of an owner:
//
//   enum class States { Closed, Opening };
//   fsm = StateMachine<States, Gate>(*this, {
//       {States::Closed, &Gate::Closed_Enter, nullptr, &Gate::Closed_Exit},
//       {States::Opening, &Gate::Opening_Enter, &Gate::Opening_Update, nullptr},
//   });
//   fsm.ChangeState(States::Opening); // Closed_Exit, then Opening_Enter, before this returns
//   fsm.Update();                     // from the owner's Update: Opening_Update
//
// A state without a row, or a row with null members, does nothing on entry, update or exit.
//
// Rules callers rely on:
// - A switch is synchronous: the current state's exit, then last := current and current := new,
//   then the new state's entry, all inside ChangeState.
// - No same-state guard: switching to the current state runs its exit and entry again.
// - Until a second switch the last state reads as the enumeration's first value (E{}); the first
//   switch runs no exit, because no state has been entered yet.
// - A switch requested inside an entry completes inside that entry; the outer switch then does
//   nothing more, so the inner target stays current.
//
// The owner holds the machine as a member, so the owner pointer lives exactly as long as the machine.
template <class E, class Owner>
requires std::is_enum_v<E>
class StateMachine {
public:
    using Method = void (Owner::*)();
    struct Row {
        E state;
        Method enter = nullptr;
        Method update = nullptr;
        Method exit = nullptr;
    };

    StateMachine() = default;
    StateMachine(Owner& owner, std::initializer_list<Row> rows) : owner_(&owner), rows_(rows) {}

    // Replaces (or adds) the bindings of one state.
    void Bind(E state, Method enter, Method update, Method exit) {
        for (Row& row : rows_)
            if (row.state == state) {
                row = {state, enter, update, exit};
                return;
            }
        rows_.push_back({state, enter, update, exit});
    }

    void ChangeState(E next) {
        if (entered_) Call(Find(current_), &Row::exit);
        if (entered_) last_ = current_;
        current_ = next;
        entered_ = true;
        Call(Find(next), &Row::enter);
    }

    // Runs the current state's update; call once per frame from the owner's Update.
    void Update() {
        if (entered_) Call(Find(current_), &Row::update);
    }

    E state() const { return current_; }
    E lastState() const { return last_; }
    // False until the first switch.
    bool started() const { return entered_; }

private:
    const Row* Find(E state) const {
        for (const Row& row : rows_)
            if (row.state == state) return &row;
        return nullptr;
    }
    void Call(const Row* row, Method Row::*which) {
        if (!row || !owner_) return;
        // Read the member first: the call may rebind rows and move them.
        const Method method = row->*which;
        if (method) (owner_->*method)();
    }

    Owner* owner_ = nullptr;
    std::vector<Row> rows_;
    E current_{};
    E last_{};
    bool entered_ = false;
};

} // namespace nh

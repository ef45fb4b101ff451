#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// One frame of the program: takes in what the jobs and the user did, and lays out the window.
void update(App& app);

}  // namespace qeb::ui

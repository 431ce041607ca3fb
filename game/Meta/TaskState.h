#pragma once

// A task is Doing until its counter reaches the condition; Complete is final.
enum class TaskState { Doing = 0, Complete = 1 };

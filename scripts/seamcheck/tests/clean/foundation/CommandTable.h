// The home of the command numbers.
constexpr unsigned cmdBase = 60892;
constexpr unsigned cmdProductCaption = 60892;
constexpr unsigned cmdShowAssistance = 60894;
constexpr unsigned cmdLast = cmdBase + 193;

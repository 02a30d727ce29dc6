// A type of a low floor that higher floors may name.
class TEditCtrl {
public:
    int code = 0;
};

  int tail;
};

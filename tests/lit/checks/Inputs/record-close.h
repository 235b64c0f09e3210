  int second;
};

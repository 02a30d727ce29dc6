SELECT @@hostname, CURRENT_USER(), 'noDB', IFNULL(DATABASE(), 'mysql')
